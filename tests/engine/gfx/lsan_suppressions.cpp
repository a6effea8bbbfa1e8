// The OpenGL driver (Mesa, and the LLVM it compiles shaders with) keeps allocations for
// the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:libglapi\n"
           "leak:libdbus\n"
           "leak:libX11\n";
}
