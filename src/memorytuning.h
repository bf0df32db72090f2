#pragma once

// Asks the C library, before anything is allocated, to back relam's large memory with huge
// pages and to keep freed memory for reuse. A run fills hundreds of megabytes quickly, and on a
// virtual machine every first touch of an ordinary 4 KiB page is an expensive fault: with the
// tuning a large run spends a fraction of the time in the kernel.
//
// glibc reads these settings only at start-up, so the program restarts itself once with them
// in its environment; the restarted process sees them and carries on. Nothing happens on other
// C libraries, under sanitizers or valgrind, when the user already tunes the allocator, or when
// RELAM_NO_TUNING is set; a restart that fails is simply skipped.
void tuneMemory(char** argv);
