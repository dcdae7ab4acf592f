// Preloaded into the sanitized test runs: libraries the system loads on demand (the GL driver, the
// OpenXR runtime, D-Bus helpers) stay loaded to the end, so that the leak report at exit can still
// name them and the suppressions for the system's own leaks can match.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
