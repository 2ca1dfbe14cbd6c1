// What a new file takes over from the file it replaces: owner and group
// where the writer may set them (root always; a group the writer belongs
// to), the permission bits, the POSIX ACL and the extended attributes the
// writer can read, as GNU sed -i keeps them. What cannot be kept is never
// made up for with more access: when the group cannot be kept, the group's
// bits (and its ACL entry) are dropped rather than handed to the writer's
// own group; when the owner cannot be kept, the set-user-ID bit goes.
// POSIX only; the ACL and the attributes on Linux.
//
// The ACL is read and written as the system.posix_acl_access attribute
// itself (the kernel's format: a version word, then tag, permission and id
// per entry), so nothing but the C library is needed.
#pragma once

#ifndef _WIN32

#include <string>

namespace cone::detail {

// Gives `file` (the new file, ours and 0600 so far) what the entry `name`
// in `folder` has now, or, when there is no regular file there, what a file
// created there with open(O_CREAT, 0666) would get: the umask, or the
// folder's default ACL. `replacing` tells whether a regular file is there
// to be replaced. Returns 0, or the errno value (ENOMEM) that stopped it before
// the new file's access could be made safe.
int carryOver(int file, int folder, const std::string& name, bool& replacing);

// The pieces, for tests.
constexpr unsigned NO_MODE = ~0u;
// The permission bits an ACL gives the file's group class (its mask, or the
// owning group's entry without one), NO_MODE for a blob that is no ACL.
unsigned aclGroupClass(const std::string& acl);
// The owning group's entry of an ACL set to no access; false for a blob that
// is no ACL.
bool dropOwningGroup(std::string& acl);
// The bits open(O_CREAT, requested) gives a new file in a folder with this
// default ACL; NO_MODE for a blob that is no ACL.
unsigned modeFromDefaultAcl(const std::string& acl, unsigned requested);
// The old file's bits (07777) for its replacement, given what was kept.
unsigned replacementMode(unsigned oldMode, bool ownerKept, bool groupKept);
// The process's umask, read without changing it where the system tells.
unsigned currentUmask();

} // namespace cone::detail

#endif
