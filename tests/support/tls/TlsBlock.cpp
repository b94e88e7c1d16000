// A library with a 16-byte thread-local block, loaded at run time by the leak-check test.
thread_local long g_block[2];

extern "C" long* TouchBlock() { return g_block; }
