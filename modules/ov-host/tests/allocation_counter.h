// Every allocation through operator new in the test binary is counted, so a
// test can prove that a piece of code allocates nothing.
#pragma once

namespace ov_host::testing_support {

long allocation_count();

}  // namespace ov_host::testing_support
