// A GT3000 library that lacks GT3_ResetDevice.
#ifdef _WIN32
#define EXPORT extern "C" __declspec(dllexport)
#define GT3_CALL __stdcall
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#define GT3_CALL
#endif
EXPORT int GT3_CALL GT3_Open(int, int, void*) { return 0; }
EXPORT int GT3_CALL GT3_Close(void*) { return 0; }
EXPORT int GT3_CALL GT3_ReadData(void*, void*, int) { return 0; }
EXPORT int GT3_CALL GT3_WriteData(void*, const void*, int n) { return n; }
