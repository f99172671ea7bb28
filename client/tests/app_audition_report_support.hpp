#pragma once
// The reports the audition verdict tests' fake service receives, read field by field. Defined in
// app_audition_report_support.cpp, the one file of those tests that uses the JSON library.
#include <map>
#include <string>

namespace client::app::documents_test {

// A report: each of its fields as JSON text, and the fields that are strings as the strings they
// hold.
struct ReportFields {
  std::map<std::string, std::string> json;
  std::map<std::string, std::string> strings;
};

// The fields of a request's body, parsed; none when the body is not a JSON object.
ReportFields report_fields(const std::string& body);

}  // namespace client::app::documents_test
