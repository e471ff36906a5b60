#include "StringSink.h"

#include <new>
#include <stdexcept>

namespace ase {

bool StringSink::Write(const char* data, size_t size) {
  // Nothing is thrown out of the export: a failed allocation is a failed
  // write.
  try {
    text.append(data, size);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace ase
