#pragma once
// The session of one test: every window created while it lives works in it
// (as the start-up does for the program's session).
#include "core/Session.h"
#include "core/Window.h"

namespace qir {

// Tests may read the session's secrets.
class SessionTestAccess {
public:
    static SecretAccess key() { return SecretAccess(); }
};

namespace test {

class TestSession {
public:
    TestSession() { Form::setSessionForNewWindows(&session); }
    ~TestSession() { Form::setSessionForNewWindows(nullptr); }
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    OperatorProfile& profile() { return session.editProfile(); }
    Session session;
};

} // namespace test
} // namespace qir
