// A test binary run in a process namespace of its own: the till program it starts takes the
// process list of that namespace, so its single-instance guard and its ending of running fiskon
// programs meet only this binary's processes, never the tills of another test, another test run
// or a demo on the same machine.
#pragma once

#include <optional>

namespace testsupport {

// Called first thing in main. Outside a namespace of its own the binary runs itself again through
// unshare with a PID namespace and a /proc of its own (as root; otherwise in a user namespace of
// the same user) and does not return. In the new namespace's first process it starts the tests as
// a child, reaps every orphan the namespace leaves it until that child ends, and returns the
// child's exit status. Returns nothing where the tests are to run: the child, or the binary itself
// when unshare cannot make a namespace here (a line on standard error says so).
std::optional<int> RunInOwnProcessNamespace(char** argv);

}  // namespace testsupport
