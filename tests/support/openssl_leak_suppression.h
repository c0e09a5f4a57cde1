#pragma once

// Included once in each program the tests build (the tests' main, the duel
// peer): what the leak check at exit leaves aside. OpenSSL's own
// allocations: made inside Qt's TLS stack, where a TLS transfer cut off
// mid-stream (a cancelled speed test) leaves some behind, and the state it
// keeps for each thread that used it, which it may not give back when the
// program ends with a thread still running (a duel peer's call held by a
// silent responder). No object of ours is above them; what we take from
// OpenSSL ourselves is freed by owners whose paths the tests run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }
#endif
#endif
