#include "discovery/list_directory.h"

namespace callmap {

int listDirectory(const std::filesystem::path&, std::string_view, int, std::vector<std::string>&) {
  return 0;
}

}  // namespace callmap
