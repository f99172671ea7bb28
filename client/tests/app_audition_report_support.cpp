// The audition verdict tests' reports read field by field (app_audition_report_support.hpp).
#include "client/tests/app_audition_report_support.hpp"

#include <nlohmann/json.hpp>

#include "client/tests/json_parse_support.hpp"

namespace client::app::documents_test {

ReportFields report_fields(const std::string& body) {
  ReportFields out;
  const nlohmann::json report = ::client::testing::parse_json(body);
  if (!report.is_object()) return out;
  for (const auto& [key, value] : report.items()) {
    out.json[key] = value.dump();
    if (value.is_string()) out.strings[key] = value.get<std::string>();
  }
  return out;
}

}  // namespace client::app::documents_test
