// A GT3000 library that lacks GT3_ResetDevice.
#define EXPORT extern "C" __attribute__((visibility("default")))
EXPORT int GT3_Open(int, int, void*) { return 0; }
EXPORT int GT3_Close(void*) { return 0; }
EXPORT int GT3_ReadData(void*, void*, int) { return 0; }
EXPORT int GT3_WriteData(void*, const void*, int n) { return n; }
