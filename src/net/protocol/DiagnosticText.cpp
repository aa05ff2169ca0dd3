/*
 * Renders a protobuf message as JSON for the log without its credentials. DiagnosticText copies
 * the message, lets RedactCredentials strip the copy through reflection, then prints it. A failed
 * conversion or an exception ends in FallbackText, which gives the type name at most and no field
 * values.
 */
#include "net/protocol/DiagnosticText.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <memory>
#include <string_view>
#include <vector>

namespace protocol {

namespace {

// Matches the whole .proto name, case-sensitively and whatever the field's type; the
// lowerCamelCase JSON name plays no part.
bool IsCredentialField(const google::protobuf::FieldDescriptor& field) {
  const std::string_view name = field.name();
  return name == "passwd" || name == "token";
}

std::string FallbackText(const google::protobuf::Message& message) {
  // Building the type name can itself throw, so a constant text remains as the last resort.
  try {
    return "<" + message.GetTypeName() + ": no diagnostic text>";
  } catch (...) {
    return "<no diagnostic text>";
  }
}

}  // namespace

void RedactCredentials(google::protobuf::Message& message) {
  const google::protobuf::Reflection* reflection = message.GetReflection();
  // ListFields reports only fields that are set, so the recursion creates no absent submessages
  // and ends with the data.
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  reflection->ListFields(message, &fields);
  for (const google::protobuf::FieldDescriptor* field : fields) {
    if (IsCredentialField(*field)) {
      reflection->ClearField(&message, field);
      continue;
    }
    if (field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
      continue;
    }
    if (field->is_repeated()) {
      const int size = reflection->FieldSize(message, field);
      for (int i = 0; i < size; ++i) {
        RedactCredentials(*reflection->MutableRepeatedMessage(&message, field, i));
      }
    } else {
      RedactCredentials(*reflection->MutableMessage(&message, field));
    }
  }
}

std::string DiagnosticText(const google::protobuf::Message& message) {
  try {
    // New() gives an empty message of the same concrete type; clearing fields there leaves the
    // caller's message intact.
    std::unique_ptr<google::protobuf::Message> copy(message.New());
    copy->CopyFrom(message);
    RedactCredentials(*copy);

    std::string text;
    const google::protobuf::util::JsonPrintOptions options;
    if (!google::protobuf::util::MessageToJsonString(*copy, &text, options).ok()) {
      return FallbackText(message);
    }
    return text;
  } catch (...) {
    return FallbackText(message);
  }
}

}  // namespace protocol
