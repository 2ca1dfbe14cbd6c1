"""cone-mesh among other users, as an attacker and a careful user would
try it: run as root, which creates a victim and an attacker (names with
this process's id, so that parallel runs cannot collide) and removes them
at the end, even after a failure.

The folder `shared` stands for /tmp: sticky, world-writable, root's. The
machine's own fs.protected_* settings do not matter: the program applies
the strictest rules itself.

- A table of targets: a link planted by the attacker to the victim's file
  (also written as root), a planted FIFO with the attacker reading it, a
  planted file, dangling links (the victim's own, followed; the
  attacker's, refused), a hard link, a folder the victim may not write,
  a 255-byte name, standard output by its names into a file and appended
  to a log, a FIFO without a reader. Each checks the exit status, the
  message and that the victim's files are as they should be.
- Root rewriting the victim's file keeps its owner, group, mode (setuid
  6755 too), ACL and user.* attribute; a group member rewriting a shared
  group file keeps its group and mode.
- In a private PID namespace, where every run is PID 1, a hundred names
  that the old scheme would have tried first are taken in advance: the
  write still succeeds and they are left alone.
"""

import grp
import os
import pwd
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

import filesafety
from filesafety import CONE_MESH, KINDS, files, read, write

OLD = b"the victim's old bytes\n"
SECRET = b"export SECRET=1\n"
TAG = "cone%d" % os.getpid()
VICTIM, ATTACKER, GROUP = TAG + "v", TAG + "a", TAG + "g"

REFUSED_LINK = "refusing to follow a symbolic link of another user in a sticky world-writable folder"
REFUSED_FIFO = "refusing to write into a FIFO of another user in a sticky shared folder"
REFUSED_FILE = "refusing to replace a file of another user in a sticky shared folder"


def make_users():
    subprocess.run(["groupadd", GROUP], check=True)
    for name in (VICTIM, ATTACKER):
        subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin",
                        "--user-group", "--groups", GROUP, name], check=True)


def remove_users():
    for name in (VICTIM, ATTACKER):
        subprocess.run(["userdel", name], stderr=subprocess.DEVNULL)
    subprocess.run(["groupdel", GROUP], stderr=subprocess.DEVNULL)


class User:
    def __init__(self, name):
        entry = pwd.getpwnam(name)
        self.name, self.uid, self.gid = name, entry.pw_uid, entry.pw_gid
        self.groups = [g.gr_gid for g in grp.getgrall() if name in g.gr_mem]

    def popen_arguments(self):
        return {"user": self.uid, "group": self.gid, "extra_groups": self.groups}


class OtherUsers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.addClassCleanup(remove_users)
        make_users()
        cls.victim, cls.attacker = User(VICTIM), User(ATTACKER)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="cone-users-")
        self.addCleanup(shutil.rmtree, self.root, True)
        os.chmod(self.root, 0o755)
        # The program where every user may run it.
        self.program = os.path.join(self.root, "cone-mesh")
        shutil.copy(CONE_MESH, self.program)
        os.chmod(self.program, 0o755)
        self.libraries = self.make_folder("lib", 0o755, None)
        self.shared = self.make_folder("shared", 0o1777, 0)
        self.home = self.make_folder("home", 0o700, self.victim)
        self.bashrc = os.path.join(self.home, ".bashrc")
        self.make_file(self.bashrc, SECRET, 0o600, self.victim)

    # --- fixtures -------------------------------------------------------

    def make_folder(self, name, mode, owner):
        path = os.path.join(self.root, name)
        os.mkdir(path)
        self.give(path, owner)
        os.chmod(path, mode)
        return path

    def make_file(self, path, data, mode, owner):
        write(path, data)
        self.give(path, owner)
        os.chmod(path, mode)

    def give(self, path, owner):
        if owner:
            os.lchown(path, owner.uid, owner.gid)

    def planted_link(self, name, target, owner):
        path = os.path.join(self.shared, name)
        os.symlink(target, path)
        os.lchown(path, owner.uid, owner.gid)
        return path

    def snapshot(self, path):
        st = os.lstat(path)
        return (read(path) if stat.S_ISREG(st.st_mode) else None, st.st_mode, st.st_uid,
                st.st_gid, st.st_ino)

    def run_as(self, user, args, kind="unnamed", **kwargs):
        extra = user.popen_arguments() if user else {}
        return subprocess.run([self.program, *args], capture_output=True, timeout=60,
                              env=filesafety.environment(kind, self.libraries), cwd=self.root,
                              **extra, **kwargs)

    def assert_refused(self, result, path, reason):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.decode(),
                         "cone-mesh: cannot write '%s': %s\n" % (path, reason))
        self.assertEqual(result.stdout, b"")

    # --- the table --------------------------------------------------------

    def test_planted_and_careful_targets(self):
        for kind in KINDS:
            for case in (self.planted_link_to_the_victims_file, self.planted_fifo_with_a_reader,
                         self.planted_file, self.dangling_links, self.hard_link,
                         self.folder_the_victim_may_not_write, self.long_name,
                         self.standard_output_by_its_names, self.fifo_without_a_reader):
                with self.subTest(case=case.__name__, kind=kind):
                    self.setUp()
                    case(kind)

    def planted_link_to_the_victims_file(self, kind):
        link = self.planted_link("cone.obj", self.bashrc, self.attacker)
        before = self.snapshot(self.bashrc)
        # The victim, and root acting for her, which the kernel does not exempt either.
        for user in (self.victim, None):
            result = self.run_as(user, ["-q", link], kind)
            self.assert_refused(result, link, REFUSED_LINK)
            self.assertEqual(self.snapshot(self.bashrc), before)
            self.assertEqual(files(self.home), [".bashrc"])
            self.assertEqual(files(self.shared), ["cone.obj"])
            self.assertTrue(os.path.islink(link))
        # Through a planted link to a folder, too.
        folder_link = self.planted_link("dir", self.home, self.attacker)
        result = self.run_as(None, ["-q", "--format", "obj", os.path.join(folder_link, ".bashrc")],
                             kind)
        self.assert_refused(result, os.path.join(folder_link, ".bashrc"), REFUSED_LINK)
        self.assertEqual(self.snapshot(self.bashrc), before)

    def planted_fifo_with_a_reader(self, kind):
        fifo = os.path.join(self.shared, "cone.ply")
        os.mkfifo(fifo, 0o622)
        self.give(fifo, self.attacker)
        reader = subprocess.Popen(["cat", fifo], stdout=subprocess.PIPE,
                                  **self.attacker.popen_arguments())
        try:
            time.sleep(0.2)  # the reader waits in open() for a writer
            for user in (self.victim, None):
                result = self.run_as(user, ["-q", fifo], kind)
                self.assert_refused(result, fifo, REFUSED_FIFO)
        finally:
            # Let the reader go: a writer comes and goes without a byte.
            os.close(os.open(fifo, os.O_WRONLY))
            captured, _ = reader.communicate(timeout=30)
        self.assertEqual(captured, b"")

    def planted_file(self, kind):
        planted = os.path.join(self.shared, "cone.stl")
        self.make_file(planted, b"planted\n", 0o666, self.attacker)
        before = self.snapshot(planted)
        for user in (self.victim, None):
            result = self.run_as(user, ["-q", planted], kind)
            self.assert_refused(result, planted, REFUSED_FILE)
            self.assertEqual(self.snapshot(planted), before)

    def dangling_links(self, kind):
        # The victim's own: the file it names is made, the link stays.
        own = os.path.join(self.home, "cone.obj")
        os.symlink("made.obj", own)
        self.give(own, self.victim)
        shared_own = self.planted_link("mine.obj", os.path.join(self.home, "made2.obj"),
                                       self.victim)
        for link, made in ((own, "made.obj"), (shared_own, "made2.obj")):
            result = self.run_as(self.victim, ["-q", link], kind)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(os.path.islink(link))
            made_path = os.path.join(self.home, made)
            self.assertTrue(read(made_path).startswith(b"# cone radius 1"))
            self.assertEqual(os.stat(made_path).st_uid, self.victim.uid)
        # The attacker's, to a name in the victim's folder: nothing is made.
        planted = self.planted_link("new.obj", os.path.join(self.home, "authorized_keys"),
                                    self.attacker)
        for user in (self.victim, None):
            self.assert_refused(self.run_as(user, ["-q", planted], kind), planted, REFUSED_LINK)
        self.assertEqual(files(self.home), [".bashrc", "cone.obj", "made.obj", "made2.obj"])

    def hard_link(self, kind):
        target = os.path.join(self.home, "cone.obj")
        other = os.path.join(self.home, "other.obj")
        self.make_file(target, OLD, 0o644, self.victim)
        os.link(target, other)
        result = self.run_as(self.victim, ["-q", target], kind)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotEqual(read(target), OLD)
        self.assertEqual(read(other), OLD)
        self.assertEqual((os.stat(target).st_nlink, os.stat(other).st_nlink), (1, 1))

    def folder_the_victim_may_not_write(self, kind):
        fixed = self.make_folder("fixed", 0o755, self.victim)
        target = os.path.join(fixed, "cone.obj")
        self.make_file(target, OLD * 1000, 0o640, self.victim)
        os.chmod(fixed, 0o555)
        inode = os.stat(target).st_ino
        result = self.run_as(self.victim, ["-q", target], kind)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.decode(),
                         "cone-mesh: warning: '%s' is rewritten in place: its folder may not be "
                         "changed by this user, so the replacement is not atomic there\n" % target)
        self.assertEqual(os.stat(target).st_ino, inode)
        self.assertEqual(os.stat(target).st_mode & 0o7777, 0o640)
        data = read(target)
        self.assertTrue(data.startswith(b"# cone radius 1") and data.endswith(b"\n"))
        self.assertNotIn(OLD, data)
        self.assertEqual(files(fixed), ["cone.obj"])
        # Neither a file she may not write nor a new name is possible there.
        locked = os.path.join(fixed, "locked.obj")
        self.make_file(locked, OLD, 0o444, self.victim)
        for path in (locked, os.path.join(fixed, "new.obj")):
            self.assert_refused(self.run_as(self.victim, ["-q", path], kind), path,
                                "Permission denied")
        self.assertEqual(read(locked), OLD)

    def long_name(self, kind):
        for length in (255, 250, 244):
            name = "n" * (length - 4) + ".obj"
            target = os.path.join(self.home, name)
            for _ in range(2):
                result = self.run_as(self.victim, ["-q", target], kind)
                self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn(name, files(self.home))
        self.assertEqual(len(files(self.home)), 4)

    def standard_output_by_its_names(self, kind):
        reference = self.run_as(self.victim, ["-q", "--format", "obj", "-"], kind).stdout
        self.assertTrue(reference.startswith(b"# cone radius 1"))
        for name in ("/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"):
            out = os.path.join(self.home, "out.txt")
            log = os.path.join(self.home, "log.txt")
            self.make_file(log, b"earlier lines\n", 0o600, self.victim)
            script = ('{ echo HEADER; "$1" -q --format obj "$2"; echo FOOTER; } > "$3"; '
                      '"$1" -q --format obj "$2" >> "$4"')
            result = subprocess.run(["sh", "-c", script, "sh", self.program, name, out, log],
                                    capture_output=True, timeout=60,
                                    env=filesafety.environment(kind, self.libraries), cwd=self.home,
                                    **self.victim.popen_arguments())
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(read(out), b"HEADER\n" + reference + b"FOOTER\n", name)
            self.assertEqual(read(log), b"earlier lines\n" + reference, name)
            os.remove(out)

    def fifo_without_a_reader(self, kind):
        fifo = os.path.join(self.home, "cone.obj")
        os.mkfifo(fifo, 0o600)
        self.give(fifo, self.victim)
        started = time.monotonic()
        result = self.run_as(self.victim, ["-q", fifo], kind)
        self.assertLess(time.monotonic() - started, 30)
        self.assert_refused(result, fifo, "the FIFO has no reader")
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))

    # --- what carries over ------------------------------------------------

    def test_root_rewriting_a_users_file_keeps_its_owner_mode_acl_and_attributes(self):
        for kind in KINDS:
            for mode in (0o640, 0o6755):
                with self.subTest(kind=kind, mode=oct(mode)):
                    target = os.path.join(self.home, "cone.obj")
                    self.make_file(target, OLD, mode, self.victim)
                    os.setxattr(target, "user.origin", b"the victim's")
                    acl = "user:%s:r--" % self.attacker.name
                    if mode == 0o640:
                        subprocess.run(["setfacl", "-m", acl, target], check=True)
                    before = subprocess.run(["getfacl", "-cn", target], capture_output=True,
                                            check=True).stdout
                    result = self.run_as(None, ["-q", target], kind)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    st = os.stat(target)
                    self.assertEqual((st.st_uid, st.st_gid), (self.victim.uid, self.victim.gid))
                    self.assertEqual(st.st_mode & 0o7777, mode)
                    self.assertEqual(subprocess.run(["getfacl", "-cn", target],
                                                    capture_output=True).stdout, before)
                    self.assertEqual(os.getxattr(target, "user.origin"), b"the victim's")
                    self.assertNotEqual(read(target), OLD)
                    self.assertEqual(files(self.home), [".bashrc", "cone.obj"])
                    os.remove(target)

    def test_a_group_member_rewriting_a_shared_file_keeps_its_group_and_mode(self):
        group = grp.getgrnam(GROUP).gr_gid
        project = self.make_folder("project", 0o2775, self.victim)
        os.chown(project, self.victim.uid, group)
        os.chmod(project, 0o2775)
        target = os.path.join(project, "cone.obj")
        self.make_file(target, OLD, 0o664, self.victim)
        os.chown(target, self.victim.uid, group)
        for kind in KINDS:
            with self.subTest(kind=kind):
                result = self.run_as(self.attacker, ["-q", target], kind)
                self.assertEqual(result.returncode, 0, result.stderr)
                st = os.stat(target)
                # Only root could give it back to its owner; the group stays.
                self.assertEqual((st.st_uid, st.st_gid), (self.attacker.uid, group))
                self.assertEqual(st.st_mode & 0o7777, 0o664)

    # --- names taken in advance ---------------------------------------------

    def test_names_taken_in_advance_in_a_pid_namespace_do_not_block_a_write(self):
        target = os.path.join(self.home, "cone.obj")
        taken = ["%s.1-%d.tmp" % (target, n) for n in range(100)]
        for name in taken:
            self.make_file(name, b"taken\n", 0o600, None)
        for kind in KINDS:
            with self.subTest(kind=kind):
                result = subprocess.run(
                    ["unshare", "--pid", "--fork", "--mount-proc", "sh", "-c",
                     'echo "pid $$"; exec "$@"', "sh", self.program, "-q", target],
                    capture_output=True, timeout=60,
                    env=filesafety.environment(kind, self.libraries, leak_check=False))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, b"pid 1\n")
                self.assertTrue(read(target).startswith(b"# cone radius 1"))
                self.assertEqual(len(files(self.home)), 102)
                for name in taken:
                    self.assertEqual(read(name), b"taken\n")


if __name__ == "__main__":
    filesafety.skip_unless(CONE_MESH and os.access(CONE_MESH, os.X_OK),
                           "CONE_MESH must name the program")
    filesafety.skip_unless(os.geteuid() == 0,
                           "these cases create two users and need root")
    for tool in ("useradd", "userdel", "groupadd", "setfacl", "getfacl", "unshare"):
        filesafety.skip_unless(shutil.which(tool), tool + " is not installed")
    unittest.main()
