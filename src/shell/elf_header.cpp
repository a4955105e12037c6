#include "shell/elf_header.h"

#include <elf.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "support/number_text.h"

namespace cobblestrand::shell {
namespace {

// What this build is, as an ELF header says it.
using ThisHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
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

Failure<std::string> not_a_program(std::string_view why, std::uint16_t number) {
    std::string text(why);
    support::append_integer(text, std::uint64_t{number});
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
    return {};
}

}  // namespace cobblestrand::shell
