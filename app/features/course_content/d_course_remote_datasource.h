#pragma once

#include "core/errors/failure.h"
#include "core/network/network_mixin.h"
#include "records/content_model.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace merdiva {

// The requests of the course content screen: one course's chapters and the
// read mark of one of its items. Never throws to its callers.
class DCourseRemoteDatasource : public NetworkMixin
{
public:
    using NetworkMixin::NetworkMixin;

    // "data" of GET courses/{courseId}/content; the id is inserted as given.
    QCoro::Task<FailureOr<std::vector<ContentModel>>> fetchCourseContent(QString courseId);

    // POST courses/{courseId}/toggle. Any reply from 200 to 299 is a success,
    // whatever its body; offline it fails at once.
    QCoro::Task<FailureOr<void>> toggleRead(QString courseId, nlohmann::ordered_json body);
};

// The "item" of a read-toggle request: "text_lesson_id", "file_id" or
// "session_id", from the item's "type".
[[nodiscard]] const char *toggleKindKey(const ContentItem &item);

} // namespace merdiva
