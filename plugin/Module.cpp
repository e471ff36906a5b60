// The module's entry points. msASEKWExporter.def exports CreatePlugIn, by
// that plain name at ordinal 1, as the only export.
#include <windows.h>

#include <new>

#include "AseExporterPlugIn.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The host owns the object and deletes it through its first table entry.
// Null when no memory can be had.
extern "C" PlugInBase* CreatePlugIn() noexcept { return new (std::nothrow) AseExporterPlugIn; }
