// Signs a built program as an update and writes the manifest that offers it.
//
//   sign_update <secret key> <program> <version> <platform> <download address> <output folder>
//
// The secret key is a minisign key file as scripts/make-update-key makes it; when it is encrypted
// the password is asked for on the terminal, or read as one line from standard input when that
// is no terminal. The output folder gets the package, "cobblestrand-<version>-<platform>" (the
// program file itself), and "latest-windows-linux.json", whose entry points at
// <download address>/<package> and carries the package's signature.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "shell/update_manifest.h"
#include "shell/update_signing.h"
#include "support/file_io.h"

namespace {

using namespace cobblestrand;

std::optional<std::string> read_password() {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        std::cerr << "Password of the update key: " << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    if (!read) {
        return std::nullopt;
    }
    if (password.ends_with('\r')) {
        password.pop_back();
    }
    return password;
}

int refuse(const std::string& text) {
    std::cerr << "sign_update: " << text << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        return refuse(
            "usage: sign_update <secret key> <program> <version> <platform> <download address> "
            "<output folder>");
    }
    const std::string key_path = argv[1];
    const std::string program_path = argv[2];
    const std::string version = argv[3];
    const std::string platform = argv[4];
    std::string address = argv[5];
    const std::filesystem::path output = argv[6];
    if (!shell::parse_release_version(version)) {
        return refuse("\"" + version + "\" is not a semantic version of at most 64 characters");
    }
    while (address.ends_with('/')) {
        address.pop_back();
    }
    const std::string package_name = "cobblestrand-" + version + "-" + platform;
    const std::string url = address + "/" + package_name;
    // 127.0.0.1 is where the end-to-end tests serve the releases they sign; only their build of
    // the program fetches plain HTTP from there.
    if (!shell::download_address_allowed(url, shell::PlainHttp::on_loopback)) {
        return refuse("the program fetches updates only over HTTPS, not from " + url);
    }

    const auto key_file = support::read_whole_file(key_path);
    if (!key_file.ok()) {
        return refuse(key_path + ": " + key_file.error());
    }
    const auto key = shell::parse_secret_key(key_file.value(), &read_password);
    if (!key.ok()) {
        return refuse(key_path + ": " + key.error());
    }
    const auto program = support::read_whole_file(program_path);
    if (!program.ok()) {
        return refuse(program_path + ": " + program.error());
    }
    if (program.value().size() > shell::kMaxPackageBytes) {
        return refuse(program_path + " is larger than the program downloads");
    }
    const std::string signature =
        shell::sign(key.value(), program.value(), shell::trusted_comment_for(version, platform));
    if (signature.empty()) {
        return refuse("libsodium could not start");
    }

    std::error_code error;
    std::filesystem::create_directories(output, error);
    const std::string package_path = (output / package_name).string();
    const std::string manifest_path = (output / "latest-windows-linux.json").string();
    for (const auto& [path, content] :
         {std::pair{package_path, program.value()},
          std::pair{manifest_path, shell::manifest_text(version, platform, url, signature)}}) {
        if (const auto written = support::replace_file_content(path, content); !written.ok()) {
            return refuse(path + ": " + written.error());
        }
    }
    std::cout << package_path << "\n" << manifest_path << "\n";
    return 0;
}
