#include <gtest/gtest.h>

#include <elf.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

#include "shell/elf_header.h"
#include "test_support/this_machine_program.h"

namespace cobblestrand::shell {
namespace {

// The test program's own header with one byte set.
std::string own_with_byte(std::size_t at, unsigned char value) {
    std::string header = testing::own_program_start();
    header[at] = static_cast<char>(value);
    return header;
}

// The test program's own header with one of its 16-bit numbers set, in its own byte order.
std::string own_with_half(std::size_t at, std::uint16_t value) {
    std::string header = testing::own_program_start();
    std::memcpy(header.data() + at, &value, sizeof value);
    return header;
}

std::uint16_t own_machine() {
    std::uint16_t machine = 0;
    std::memcpy(&machine, testing::own_program_start().data() + offsetof(Elf64_Ehdr, e_machine),
                sizeof machine);
    return machine;
}

std::string decimal(std::uint16_t number) {
    char text[8];
    return std::string(text, std::to_chars(text, text + sizeof text, number).ptr);
}

std::string random_bytes() {
    std::mt19937 generator(7);
    std::string bytes(4096, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

TEST(ElfHeader, TakesOnlyAnExecutableForThisMachine) {
    const std::string own = testing::own_program_start();
    const unsigned char other_byte_order = own[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
    const std::uint16_t other_machine = own_machine() == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
    const std::string refused = "The update is no program for this computer: ";
    struct Case {
        const char* what;
        std::string file;
        std::string error;  // empty: taken
    };
    const Case cases[] = {
        {"this machine's own program", own, ""},
        {"the same with more after its header", testing::program_for_this_machine("code"), ""},
        {"a program that is not position-independent",
         own_with_half(offsetof(Elf64_Ehdr, e_type), ET_EXEC), ""},
        {"random bytes", random_bytes(), refused + "it is not an ELF file"},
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
    };
    for (const Case& c : cases) {
        const auto checked = check_program_for_this_machine(c.file);
        EXPECT_EQ(checked.ok() ? "" : checked.error(), c.error) << c.what;
    }
}

}  // namespace
}  // namespace cobblestrand::shell
