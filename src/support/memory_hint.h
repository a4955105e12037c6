// A hint to the kernel about large buffers that are about to be filled.
#pragma once

#include <cstddef>

namespace cobblestrand::support {

// Asks for transparent huge pages on the whole 2 MiB pages inside [data, data + size). Filling a
// buffer of hundreds of megabytes page by page costs one fault per 4 KiB, which on some machines
// (virtual ones above all) takes longer than parsing the file; a huge page takes one fault per
// 2 MiB. Only a hint: where the kernel does not offer them, nothing changes.
void prefer_huge_pages(const void* data, std::size_t size);

}  // namespace cobblestrand::support
