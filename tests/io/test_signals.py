"""What a signal in the middle of a write leaves, and the order of the
system calls that make a replaced file private and durable, seen from
outside the real programs (cone-mesh, make-grid512): no user but the one
running the tests is needed.

- A large cone-mesh write is stopped with SIGSTOP once its new file holds
  bytes, sent SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGKILL, and let go: the
  program dies of that signal (the exit status says which) and only the old
  target is left, with its old bytes, for both kinds of new file. SIGKILL
  cannot be handled, so only the unnamed file survives it cleanly.
- A file size limit stops the write with SIGXFSZ, in cone-mesh and in
  make-grid512: the same.
- A signal ignored when the program starts (nohup) stays ignored.
- strace shows the new file created 0600 (or unnamed), its mode widened
  only after its last byte, and fsync of the file before the rename and of
  the folder after it.
"""

import os
import re
import resource
import shutil
import signal
import subprocess
import unittest

import filesafety
from filesafety import CONE_MESH, KINDS, LARGE, MAKE_GRID, files, read, write

OLD = b"old bytes\n"


def limit_file_size(blocks):
    """For preexec_fn: a file size limit, with SIGXFSZ at its default."""
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (blocks * 1024, resource.RLIM_INFINITY))
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    return apply


class Signals(filesafety.Folder):
    def check_only_the_old_target(self, name):
        self.assertEqual(files(self.folder), [name])
        self.assertEqual(read(self.path(name)), OLD)

    def test_a_signal_in_the_middle_of_a_write_leaves_only_the_old_target(self):
        for kind in KINDS:
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
                        signal.SIGKILL):
                if sig == signal.SIGKILL and kind == "named":
                    continue
                with self.subTest(kind=kind, signal=sig.name):
                    target = self.path("cone.obj")
                    write(target, OLD)
                    process = filesafety.stopped_while_writing(
                        [CONE_MESH, *LARGE, target], self.folder, env=filesafety.environment(kind))
                    os.kill(process.pid, sig)
                    os.kill(process.pid, signal.SIGCONT)
                    _, stderr = process.communicate(timeout=60)
                    self.assertEqual(process.returncode, -sig, stderr)
                    self.check_only_the_old_target("cone.obj")

    def test_a_file_size_limit_ends_the_program_and_leaves_only_the_old_target(self):
        programs = ((CONE_MESH, LARGE, "cone.obj", 1024), (MAKE_GRID, [], "grid.bmp", 100))
        for kind in KINDS:
            for program, options, name, blocks in programs:
                with self.subTest(kind=kind, program=os.path.basename(program)):
                    write(self.path(name), OLD)
                    result = subprocess.run([program, *options, self.path(name)],
                                            capture_output=True, timeout=120,
                                            env=filesafety.environment(kind),
                                            preexec_fn=limit_file_size(blocks))
                    self.assertEqual(result.returncode, -signal.SIGXFSZ, result.stderr)
                    self.check_only_the_old_target(name)
                    os.remove(self.path(name))

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        target = self.path("cone.obj")
        write(target, OLD)
        process = filesafety.stopped_while_writing(
            [CONE_MESH, *LARGE, target], self.folder, env=filesafety.environment("named"),
            preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        os.kill(process.pid, signal.SIGHUP)
        os.kill(process.pid, signal.SIGCONT)
        _, stderr = process.communicate(timeout=120)
        self.assertEqual(process.returncode, 0, stderr)
        self.assertEqual(files(self.folder), ["cone.obj"])
        self.assertTrue(read(target).startswith(b"# cone radius 1 height 2 sectors 2000"))


# One system call as strace prints it: pid, name, arguments, result.
CALL = re.compile(r"^(\d+) +(\w+)\((.*)\) += (-?\d+)")


def calls(log):
    """(name, arguments, result) of every complete call in an strace log."""
    found = []
    with open(log) as f:
        for line in f:
            match = CALL.match(line)
            if match:
                found.append((match.group(2), match.group(3), int(match.group(4))))
    return found


@unittest.skipUnless(shutil.which("strace"), "strace is not installed")
class Trace(filesafety.Folder):
    def traced(self, kind, name):
        log = self.path("strace-%s.log" % kind)
        target = os.path.join(self.folder, kind, name)
        os.mkdir(os.path.dirname(target))
        write(target, OLD)
        os.chmod(target, 0o644)
        # umask 000: the mode the new file asks for is all that keeps others out.
        result = subprocess.run(
            ["strace", "-f", "-qq", "-o", log, "-e",
             "trace=openat,write,fchmod,fchown,fsync,fdatasync,linkat,renameat,renameat2,close",
             "sh", "-c", 'umask 000; exec "$@"', "sh", CONE_MESH, "-q", target],
            capture_output=True, timeout=120, env=filesafety.environment(kind, leak_check=False))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(files(os.path.dirname(target)), [name])
        return calls(log), target

    def test_the_new_file_is_private_until_whole_and_synced_before_and_after_the_rename(self):
        for kind in KINDS:
            with self.subTest(kind=kind):
                trace, target = self.traced(kind, "cone-%s.ply" % kind)
                # The new file: unnamed, or a fresh exclusive name; 0600 either way.
                if kind == "unnamed":
                    created = [i for i, (name, args, fd) in enumerate(trace)
                               if name == "openat" and "O_TMPFILE" in args and fd >= 0]
                else:
                    created = [i for i, (name, args, fd) in enumerate(trace)
                               if name == "openat" and "O_CREAT" in args and fd >= 0
                               and os.path.basename(target) + "." in args]
                self.assertEqual(len(created), 1, trace)
                start = created[0]
                _, args, fd = trace[start]
                self.assertIn("O_EXCL" if kind == "named" else "O_TMPFILE", args)
                self.assertTrue(args.endswith(", 0600"), args)

                def index(predicate, after=start):
                    for i in range(after, len(trace)):
                        if predicate(*trace[i]):
                            return i
                    self.fail("not found after call %d: %s" % (after, trace[after:]))

                def on_fd(call):
                    return lambda name, args, result: name == call and (
                        args == str(fd) or args.startswith("%d," % fd))

                writes = [i for i, (name, args, _) in enumerate(trace)
                          if name == "write" and args.startswith("%d," % fd) and i > start]
                self.assertTrue(writes)
                chmods = [(i, args) for i, (name, args, _) in enumerate(trace)
                          if name == "fchmod" and args.startswith("%d," % fd) and i > start]
                # Wider than 0600 only after the last byte.
                for i, args in chmods:
                    mode = int(args.split(",")[1], 8)
                    if mode & 0o077:
                        self.assertGreater(i, writes[-1], trace[i])
                self.assertIn(("fchmod", "%d, 0644" % fd, 0), [trace[i] for i, _ in chmods])
                synced = index(on_fd("fsync"))
                self.assertGreater(synced, writes[-1])
                renamed = index(lambda name, args, result:
                                name.startswith("renameat") and result == 0, synced)
                folder_fd = trace[renamed][1].split(",")[0]
                index(lambda name, args, result:
                      name == "fsync" and args == folder_fd and result == 0, renamed)
                if kind == "unnamed":
                    # Named only once synced, under a random name, then renamed.
                    linked = index(lambda name, args, result:
                                   name == "linkat" and "/proc/self/fd/%d\"" % fd in args)
                    self.assertGreater(linked, synced)
                    self.assertGreater(renamed, linked)
                self.assertNotEqual(read(target), OLD)
                self.assertEqual(os.stat(target).st_mode & 0o7777, 0o644)


if __name__ == "__main__":
    for program in (CONE_MESH, MAKE_GRID):
        filesafety.skip_unless(program and os.access(program, os.X_OK),
                               "CONE_MESH and CONE_MAKE_GRID must name the programs")
    filesafety.skip_unless(shutil.which("strace"), "strace is not installed")
    unittest.main()
