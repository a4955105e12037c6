#include "shell/elf_header.h"

#include <elf.h>
#include <limits.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "support/number_text.h"

namespace cobblestrand::shell {
namespace {

// Whether `length` bytes from `offset` lie within a file of `size` bytes.
bool within(std::uint64_t offset, std::uint64_t length, std::size_t size) {
    return offset <= size && length <= size - offset;
}

// The largest program header table that the system loads: no more than a page, and never more
// than 64 KiB, whatever the page size.
std::size_t largest_program_header_table() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 && page < 65536 ? static_cast<std::size_t>(page) : 65536;
}

// What this build is, as an ELF header says it.
using ThisHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using ThisProgramHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;
constexpr unsigned char kThisClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kThisByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
constexpr std::uint16_t kThisMachine =
#if defined(__x86_64__)
    EM_X86_64;
#elif defined(__aarch64__)
    EM_AARCH64;
#elif defined(__i386__)
    EM_386;
#elif defined(__arm__)
    EM_ARM;
#else
    EM_NONE;  // a processor not named here installs no update rather than one it cannot run
#endif

Failure<std::string> not_a_program(std::string_view why) {
    std::string text = "The update is no program for this computer: ";
    text.append(why);
    return fail(std::move(text));
}

Failure<std::string> not_a_program(std::string_view why, std::uint64_t number) {
    std::string text(why);
    support::append_integer(text, number);
    text.append(")");
    return not_a_program(text);
}

}  // namespace

Result<void, std::string> check_program_for_this_machine(std::string_view file) {
    if (file.size() < SELFMAG || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
        return not_a_program("it is not an ELF file");
    }
    if (file.size() < sizeof(ThisHeader)) {
        return not_a_program("its ELF header is cut short");
    }
    ThisHeader header;
    std::memcpy(&header, file.data(), sizeof header);
    if (header.e_ident[EI_CLASS] != kThisClass) {
        return not_a_program(kThisClass == ELFCLASS64 ? "it is not a 64-bit program"
                                                      : "it is not a 32-bit program");
    }
    // Only now are the header's numbers in this machine's byte order.
    if (header.e_ident[EI_DATA] != kThisByteOrder) {
        return not_a_program("its byte order is not this processor's");
    }
    if (header.e_machine != kThisMachine) {
        return not_a_program("it is built for another processor (ELF machine ", header.e_machine);
    }
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN) {
        return not_a_program("it is not an executable (ELF type ", header.e_type);
    }

    // The system reads the program header table whole, and maps every loadable segment from the
    // file: a table or segment that ends beyond the file makes a program that cannot start.
    if (header.e_phentsize != sizeof(ThisProgramHeader)) {
        return not_a_program("its program header table is malformed (entry size ",
                             header.e_phentsize);
    }
    if (header.e_phnum == 0) {
        return not_a_program("it has no program headers");
    }
    const std::size_t table_size = std::size_t{header.e_phnum} * sizeof(ThisProgramHeader);
    if (table_size > largest_program_header_table()) {
        return not_a_program("its program header table is malformed (count ", header.e_phnum);
    }
    if (!within(header.e_phoff, table_size, file.size())) {
        return not_a_program("its program headers are cut short");
    }
    bool loads = false;
    bool interpreted = false;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ThisProgramHeader segment;
        std::memcpy(&segment, file.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) {
            if (!within(segment.p_offset, segment.p_filesz, file.size())) {
                return not_a_program("a loadable segment lies beyond the end of the file");
            }
            loads = true;
        } else if (segment.p_type == PT_INTERP) {
            // The path of the program that starts this one (the dynamic loader), as the system
            // takes it: at least one character, ended by a NUL, no longer than a path may be.
            if (!within(segment.p_offset, segment.p_filesz, file.size())) {
                return not_a_program("its interpreter's path lies beyond the end of the file");
            }
            if (segment.p_filesz < 2 || segment.p_filesz > PATH_MAX ||
                file[segment.p_offset + segment.p_filesz - 1] != '\0') {
                return not_a_program("its interpreter's path is malformed");
            }
            interpreted = true;
        }
    }
    if (!loads) {
        return not_a_program("it has no loadable segment");
    }
    // A position-independent file that names no interpreter is a shared library: started, it
    // crashes at once.
    if (header.e_type == ET_DYN && !interpreted) {
        return not_a_program("it is a shared library, not a program");
    }
    return {};
}

}  // namespace cobblestrand::shell
