// Lets a test see every alert that is shown (title, text and buttons).
#pragma once

#include <functional>

class BAlert;

using AlertObserver = std::function<void(const BAlert& alert)>;
// Returns the previous observer; an empty one stops observing.
AlertObserver set_alert_observer(AlertObserver observer);
