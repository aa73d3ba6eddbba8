#include "engine/StatusView.h"

#include <charconv>

namespace korvane {

StatusText FormatStatus(std::int32_t value) {
  StatusText status{};
  const auto end = std::to_chars(status.text, status.text + sizeof status.text, value).ptr;
  status.view = std::string_view(status.text, static_cast<std::size_t>(end - status.text));
  return status;
}

}  // namespace korvane
