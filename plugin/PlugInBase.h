// The interface through which the host calls a plug-in object.
#ifndef PLUGIN_PLUG_IN_BASE_H
#define PLUGIN_PLUG_IN_BASE_H

#include "msModelLib.h"

// The host is built with the Microsoft compiler and calls the object through
// that compiler's layout: a pointer to a table of four functions, all with
// the thiscall convention (`this` in ECX, the callee pops its arguments).
//
//   entry 0  the virtual destructor, which the Microsoft compiler emits as one
//            "scalar deleting destructor": it takes an unsigned int of flags,
//            destroys the object, frees its memory when bit 0 is set and
//            returns `this`;
//   entry 1  QueryKind, entry 2  QueryTitle, entry 3  RunExport.
//
// GCC would give a virtual destructor two entries (one that destroys, one
// that destroys and frees), moving every later operation down by one: the
// host's QueryKind call would delete the object. So the destructor's entry is
// declared here as an ordinary virtual function with the Microsoft signature,
// Destroy, and the real destructor is protected and not virtual: the object
// is deleted only through Destroy. Both compilers lay this class out the same
// way, and GCC for i686 Windows gives member functions the thiscall
// convention by default.
class PlugInBase {
 public:
  // Destroys the object; frees its memory when bit 0 of `flags` is set (the
  // host's delete passes 1). Returns `this`.
  virtual void* Destroy(unsigned int flags) noexcept = 0;
  // The kind of plug-in: 2 for an exporter.
  virtual int QueryKind() noexcept = 0;
  // The title under which the host lists the plug-in; the same pointer on
  // every call, valid while the object lives.
  virtual char* QueryTitle() noexcept = 0;
  // Exports `model` (which may be null): 0 or -1.
  virtual int RunExport(ModelHandle model) noexcept = 0;

 protected:
  ~PlugInBase() = default;
};

#endif  // PLUGIN_PLUG_IN_BASE_H
