// Opening addresses with the desktop's default handler and showing files in its file manager.
#pragma once

#include "shell/opener_plugin.h"

namespace cobblestrand::desktop {

class DesktopOpener final : public shell::OpenerBackend {
  public:
    Result<void, std::string> open_url(const std::string& url) override;
    // Through the file manager's D-Bus interface, else by opening the file's folder.
    void reveal(const std::vector<std::string>& paths, Done done) override;
};

}  // namespace cobblestrand::desktop
