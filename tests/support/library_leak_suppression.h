#pragma once

// Included once in each program the tests build (the tests' main, the duel
// peer): what the leak check at exit leaves aside, allocations made inside
// libraries for work the process abandons when it ends. OpenSSL's: made
// inside Qt's TLS stack, where a TLS transfer cut off mid-stream (a cancelled
// speed test) leaves some behind, and the state it keeps for each thread that
// used it, which it may not give back when the program ends with a thread
// still running (a duel peer's call held by a silent responder). GLib's: a
// keyring call past its time limit goes on inside libsecret, and when the
// test's stalled service goes away at the end, GDBus's failing of that call
// leaves a few of its own blocks. Fontconfig's: the match Qt's font engine
// asks of it for a character the font lacks (a sign Noto Sans has not) and
// keeps in its font cache for the life of the process. No object of ours is
// above them (nothing in the program allocates from GLib or fontconfig
// itself); what we take from OpenSSL ourselves is freed by owners whose paths
// the tests run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libcrypto.so\nleak:libglib-2.0.so\nleak:libfontconfig.so\n";
}
#endif
#endif
