#pragma once
// The disk-error flag: raised by the file layer whenever a system call on a
// file or directory fails, tested and cleared by the file commands and the
// browsers, which then show their own message.
//
// It is one flag for the whole process, written from the foreground only; the
// reason of the last failure (an errno value) is kept beside it for messages.

namespace platform::files {

// Raises the flag and remembers why (an errno value; 0 when unknown).
void disk_error_set(int error_number = 0);
// Whether the flag is raised.
bool disk_error_test();
// Lowers the flag and forgets the reason.
void disk_error_clear();
// The errno value given with the last raise, 0 when the flag is down.
int disk_error_code();

}  // namespace platform::files
