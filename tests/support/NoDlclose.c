/* Preloaded into sanitizer runs of the program: glfwTerminate unloads the
 * Mesa driver before LeakSanitizer reports, which turns the driver's own
 * few kilobytes of allocations into unattributable "leaks". Keeping every
 * library loaded leaves only the program's own leaks in the report. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
