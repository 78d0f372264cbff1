// Another library of the host's process that defines the module file's
// entry name too; it gives no module.
extern "C" __attribute__((visibility("default"))) void* vrk_getModule() { return nullptr; }
