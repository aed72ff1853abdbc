// A stand-in extension module: its entry point answers a marker the test
// recognises.
extern "C" __declspec(dllexport) void* swf_module_init() {
    static int marker = 36;
    return &marker;
}
