#include "local_sdks.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace engine {

void LocalServicesTick() {}

bool ConfigValue::BooleanValue() const {
  if (value_.is_boolean()) return value_.get<bool>();
  if (value_.is_number()) return value_.get<double>() != 0.0;
  if (value_.is_string()) {
    std::string t = value_.get<std::string>();
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t == "true" || t == "1" || t == "yes" || t == "on";
  }
  return false;
}

double ConfigValue::DoubleValue() const {
  if (value_.is_boolean()) return value_.get<bool>() ? 1.0 : 0.0;
  if (value_.is_number()) return value_.get<double>();
  if (value_.is_string()) {
    const std::string t = value_.get<std::string>();
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    return end != t.c_str() ? d : 0.0;
  }
  return 0.0;
}

}  // namespace engine
