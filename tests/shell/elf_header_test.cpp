/*
 * Runs check_program_for_this_machine over a table of files and compares its answer with the exact
 * error expected, or with none. The files start from the running test program's own ELF header, so
 * the same table fits whatever processor the tests are built for. Some cases change one field of
 * that header; others use SmallProgram, which builds a complete small file whose headers a case
 * can alter before they are turned into bytes. Each refused file has a fault meant to lead to one
 * particular message, so the table also pins which check speaks first.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <sodium.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "shell/elf_header.h"
#include "test_support/this_machine_program.h"

namespace cobblestrand::shell {
namespace {

// The test program's own header with one byte set.
std::string own_with_byte(std::size_t at, unsigned char value) {
    // The start is fetched anew on each call, so one case's change cannot leak into another. The
    // offset must lie within the header, as the index is not checked.
    std::string header = testing::own_program_start();
    header[at] = static_cast<char>(value);
    return header;
}

// The test program's own header with one of its 16-bit numbers set, in its own byte order.
std::string own_with_half(std::size_t at, std::uint16_t value) {
    std::string header = testing::own_program_start();
    // Copying the two bytes as they lie in memory gives the machine's own byte order and needs no
    // alignment of the string's buffer.
    std::memcpy(header.data() + at, &value, sizeof value);
    return header;
}

std::uint16_t own_machine() {
    std::uint16_t machine = 0;
    // The temporary string lives until the end of this statement, long enough for the copy out of
    // it.
    std::memcpy(&machine, testing::own_program_start().data() + offsetof(Elf64_Ehdr, e_machine),
                sizeof machine);
    return machine;
}

std::string decimal(std::uint16_t number) {
    // A 16-bit number has at most five digits, so eight characters are enough and to_chars cannot
    // fail. It writes no NUL; the pointer it returns marks the end of the text.
    char text[8];
    return std::string(text, std::to_chars(text, text + sizeof text, number).ptr);
}

std::string random_bytes(std::size_t count) {
    // The fixed seed gives the same bytes in each run. That matters where they are read as program
    // headers: with other bytes, an entry could by chance have the type of a loadable segment and
    // change the expected error.
    std::mt19937 generator(7);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

std::string read_file(const char* path) {
    // A file that cannot be opened reads as an empty string; no error is raised here.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The smallest position-independent program as the system takes it: the test program's own ELF
// header, then three program headers (the interpreter's path, one loadable segment over the
// whole file, the stack), the interpreter's path and a few bytes of code. `change` may alter
// the headers before they are written.
struct SmallProgram {
    static constexpr std::size_t kInterpreter = 0;
    static constexpr std::size_t kLoad = 1;

    Elf64_Ehdr header{};
    std::vector<Elf64_Phdr> segments;
    std::string interpreter = "/lib64/ld-linux-x86-64.so.2";

    SmallProgram() {
        // The machine, class and byte order come from the running program. The type and the place
        // and shape of the program header table are then set to fit this file.
        std::memcpy(&header, testing::own_program_start().data(), sizeof header);
        header.e_type = ET_DYN;
        header.e_phoff = sizeof header;
        header.e_phentsize = sizeof(Elf64_Phdr);
        header.e_phnum = 3;
        // The table follows the 64-byte header and takes 3 * 56 = 168 bytes, so the path starts at
        // byte 232.
        const std::uint64_t path_at = sizeof header + 3 * sizeof(Elf64_Phdr);
        // Only the sizes and offsets computed here tie the headers to the content. With the
        // 27-character path and its NUL, the interpreter entry covers bytes 232 to 259 and the
        // loadable segment all 276 bytes. A change to the path or to the number of segments would
        // have to update them too.
        segments = {
            {PT_INTERP, PF_R, path_at, path_at, path_at, interpreter.size() + 1,
             interpreter.size() + 1, 1},
            {PT_LOAD, PF_R | PF_X, 0, 0, 0, size(), size(), 0x1000},
            {PT_GNU_STACK, PF_R | PF_W, 0, 0, 0, 0, 0, 16},
        };
    }

    // The 16 at the end is the code that bytes() appends; the two must agree, or the loadable
    // segment no longer ends where the file does.
    std::uint64_t size() const {
        return sizeof header + 3 * sizeof(Elf64_Phdr) + interpreter.size() + 1 + 16;
    }

    std::string bytes() const {
        std::string file(reinterpret_cast<const char*>(&header), sizeof header);
        // Writes the segments there are, whatever e_phnum says. A case can therefore announce 0 or
        // 65535 entries while the file keeps its three.
        for (const Elf64_Phdr& segment : segments) {
            file.append(reinterpret_cast<const char*>(&segment), sizeof segment);
        }
        file.append(interpreter).push_back('\0');
        file.append(16, '\x90');
        return file;
    }
};

std::string small_program(const std::function<void(SmallProgram&)>& change = {}) {
    SmallProgram program;
    if (change) {
        change(program);
    }
    return program.bytes();
}

// A shared library that this test program has loaded.
std::string loaded_library() {
    // dladdr names the file that holds sodium_init. The check for ".so" catches a statically
    // linked libsodium, for which that file would be the test program itself and not a library.
    Dl_info library{};
    EXPECT_NE(::dladdr(reinterpret_cast<void*>(&sodium_init), &library), 0);
    EXPECT_NE(std::string_view(library.dli_fname).find(".so"), std::string_view::npos)
        << library.dli_fname;
    return read_file(library.dli_fname);
}

TEST(ElfHeader, TakesOnlyAnExecutableForThisMachine) {
    const std::string own = testing::own_program_start();
    // Both wrong values are derived from the program's own header, so they are wrong on whichever
    // machine runs the test.
    const unsigned char other_byte_order = own[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
    const std::uint16_t other_machine = own_machine() == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
    const std::string refused = "The update is no program for this computer: ";
    const std::string small = small_program();
    struct Case {
        const char* what;
        std::string file;
        std::string error;  // empty: taken
    };
    const Case cases[] = {
        {"a small position-independent program", small, ""},
        {"the same with more after it", small + "more", ""},
        {"a program that is not position-independent and needs no interpreter",
         small_program([](SmallProgram& p) {
             // ET_EXEC is what gets this file taken without an interpreter: the same entry cleared
             // in an ET_DYN file, further down, makes it a shared library. PT_NULL marks the entry
             // as unused, so the count of three still holds.
             p.header.e_type = ET_EXEC;
             p.segments[SmallProgram::kInterpreter].p_type = PT_NULL;
         }),
         ""},
        {"a whole program as built here", testing::new_release_program(), ""},

        {"random bytes", random_bytes(4096), refused + "it is not an ELF file"},
        {"a script", "#!/bin/sh\nexec /usr/bin/true\n", refused + "it is not an ELF file"},
        {"nothing", "", refused + "it is not an ELF file"},
        {"the magic alone", std::string(ELFMAG), refused + "its ELF header is cut short"},
        {"a header short by a byte", own.substr(0, own.size() - 1),
         refused + "its ELF header is cut short"},
        {"a 32-bit program", own_with_byte(EI_CLASS, ELFCLASS32),
         refused + "it is not a 64-bit program"},
        {"a class that does not exist", own_with_byte(EI_CLASS, ELFCLASSNONE),
         refused + "it is not a 64-bit program"},
        {"the other byte order", own_with_byte(EI_DATA, other_byte_order),
         refused + "its byte order is not this processor's"},
        {"another processor", own_with_half(offsetof(Elf64_Ehdr, e_machine), other_machine),
         refused + "it is built for another processor (ELF machine " + decimal(other_machine) +
             ")"},
        {"an object file", own_with_half(offsetof(Elf64_Ehdr, e_type), ET_REL),
         refused + "it is not an executable (ELF type 1)"},
        {"a core dump", own_with_half(offsetof(Elf64_Ehdr, e_type), ET_CORE),
         refused + "it is not an executable (ELF type 4)"},

        // A right header of this machine over what is no program.
        {"the header alone", own, refused + "its program headers are cut short"},
        {"the header over random bytes", own + random_bytes(64 * 1024),
         refused + "it has no loadable segment"},
        {"a shared library", loaded_library(), refused + "it is a shared library, not a program"},
        {"a position-independent file without an interpreter", small_program([](SmallProgram& p) {
             p.segments[SmallProgram::kInterpreter].p_type = PT_NULL;
         }),
         refused + "it is a shared library, not a program"},
        {"program headers of another size",
         small_program([](SmallProgram& p) { p.header.e_phentsize = sizeof(Elf32_Phdr); }),
         refused + "its program header table is malformed (entry size 32)"},
        {"no program headers", small_program([](SmallProgram& p) { p.header.e_phnum = 0; }),
         refused + "it has no program headers"},
        {"more program headers than the system reads",
         small_program([](SmallProgram& p) { p.header.e_phnum = PN_XNUM; }),
         refused + "its program header table is malformed (count 65535)"},
        {"program headers cut short", small.substr(0, sizeof(Elf64_Ehdr) + 100),
         refused + "its program headers are cut short"},
        {"program headers that lie beyond the file",
         small_program([&](SmallProgram& p) { p.header.e_phoff = small.size() - 8; }),
         refused + "its program headers are cut short"},
        {"program headers at an offset that wraps around",
         small_program([](SmallProgram& p) { p.header.e_phoff = UINT64_MAX - 8; }),
         refused + "its program headers are cut short"},
        {"a program cut short inside its loadable segment", small.substr(0, small.size() - 1),
         refused + "a loadable segment lies beyond the end of the file"},
        {"a loadable segment that wraps around", small_program([](SmallProgram& p) {
             // Added in 64 bits, 16 and UINT64_MAX - 8 give 7, which would look well inside the
             // file. The end must be checked without trusting that sum.
             p.segments[SmallProgram::kLoad].p_offset = 16;
             p.segments[SmallProgram::kLoad].p_filesz = UINT64_MAX - 8;
         }),
         refused + "a loadable segment lies beyond the end of the file"},
        {"nothing to load",
         small_program([](SmallProgram& p) { p.segments[SmallProgram::kLoad].p_type = PT_NOTE; }),
         refused + "it has no loadable segment"},
        {"an interpreter's path beyond the file", small_program([&](SmallProgram& p) {
             // The path would start at byte 272 and run for 28 bytes, past the end at 276.
             p.segments[SmallProgram::kInterpreter].p_offset = small.size() - 4;
         }),
         refused + "its interpreter's path lies beyond the end of the file"},
        {"an interpreter's path without its NUL",
         small_program([](SmallProgram& p) { --p.segments[SmallProgram::kInterpreter].p_filesz; }),
         refused + "its interpreter's path is malformed"},
        {"an empty interpreter's path", small_program([](SmallProgram& p) {
             // Moves the start by 27 bytes onto the closing NUL. The one byte left is a properly
             // ended string, but an empty one.
             p.segments[SmallProgram::kInterpreter].p_offset += p.interpreter.size();
             p.segments[SmallProgram::kInterpreter].p_filesz = 1;
         }),
         refused + "its interpreter's path is malformed"},
    };
    for (const Case& c : cases) {
        const auto checked = check_program_for_this_machine(c.file);
        // A taken file counts as the empty error, so one comparison serves both outcomes. A
        // mismatch does not stop the loop, and the case's name is printed with it.
        EXPECT_EQ(checked.ok() ? "" : checked.error(), c.error) << c.what;
    }
}

}  // namespace
}  // namespace cobblestrand::shell
