// Every allocation through operator new in this test binary is counted, so a
// test can prove that a piece of code allocates nothing.
#pragma once

namespace orvelune {

long allocationCount();

}  // namespace orvelune
