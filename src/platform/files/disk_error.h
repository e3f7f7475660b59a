#pragma once
// The disk-error flag: raised by the file layer when a system call on a file
// or directory fails because of the device (an I/O error, a read-only or
// missing medium), tested and cleared by the file commands and the browsers,
// which then show their own message. A file that is merely absent or not
// ours to open is the caller's error, not the disk's, and leaves it down.
//
// It is one flag for the whole process, written from the foreground only; the
// reason of the last failure (an errno value) is kept beside it for messages.

namespace platform::files {

// Raises the flag and remembers why (an errno value; 0 when unknown).
void disk_error_set(int error_number = 0);
// Whether the flag is raised.
bool disk_error_test();
// Raises the flag when error_number is a device failure; returns error_number
// either way, so a file function can pass its result through.
int disk_error_from(int error_number);
// Lowers the flag and forgets the reason.
void disk_error_clear();
// The errno value given with the last raise, 0 when the flag is down.
int disk_error_code();

}  // namespace platform::files
