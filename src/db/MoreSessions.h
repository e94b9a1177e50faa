#pragma once

#include <memory>
#include <vector>

class Connection;

// Opens count more sessions like model's (Connection::openLike), all at once: over a distant link
// each login costs several round trips, which then overlap instead of adding up. Throws the first
// failure (DbError), once every login has ended; the sessions opened are closed again then.
std::vector<std::unique_ptr<Connection>> OpenSessionsLike(const Connection& model, int count);
