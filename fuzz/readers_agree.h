#pragma once

#include "core/network/rest_api_service.h"

#include <stdexcept>
#include <string_view>

namespace merdiva {

// The client reads records straight from a reply's text (JsonTape); the
// decoded document (nlohmann's DOM, then each record's fromJson) is the test
// oracle that reading is held to. A difference between the two throws this.
class ReadersDisagree : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// `text` as every record type, and as a list of each: from the tape and from
// the decoded document, the same records or the same error message.
void checkRecordReadersAgree(std::string_view text);

// `body` as a successful reply through the list reader at every path the
// data sources read, against the oracle's reading of the decoded document:
// the same records, the same failure or the same error message.
void checkListReadersAgree(const QString &body);

} // namespace merdiva
