/*
 * Keeps read marks and seen notifications in two in-memory containers behind one mutex, which each
 * method holds for its whole body. Callers get copies, never references into the containers.
 */
#include "learning_state.h"

namespace merdiva::demo {

std::optional<bool> LearningState::readState(
    std::int64_t studentId, std::int64_t courseId, const std::string &itemKind, std::int64_t itemId) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_readStates.find({ studentId, courseId, itemKind, itemId });
    // No entry means the student never set this item, which differs from a stored false.
    if (it == m_readStates.end())
        return std::nullopt;
    return it->second;
}

void LearningState::setReadState(
    std::int64_t studentId, std::int64_t courseId, const std::string &itemKind, std::int64_t itemId, bool read)
{
    const std::lock_guard lock(m_mutex);
    // Inserts or overwrites, so the last call wins.
    m_readStates[{ studentId, courseId, itemKind, itemId }] = read;
}

bool LearningState::isSeen(std::int64_t studentId, std::int64_t notificationId) const
{
    const std::lock_guard lock(m_mutex);
    return m_seen.contains({ studentId, notificationId });
}

void LearningState::markSeen(std::int64_t studentId, std::int64_t notificationId)
{
    const std::lock_guard lock(m_mutex);
    m_seen.insert({ studentId, notificationId });
}

} // namespace merdiva::demo
