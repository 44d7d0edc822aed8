// Switches the process to a locale whose decimal separator is a comma, for
// tests that prove number text does not follow the locale.
#pragma once

namespace orvelune::test_support {

enum class CommaLocale { none, installed, generated };

// Sets LC_ALL to such a locale, generating one under the test folder with
// localedef when the system has none. `none` when neither works.
CommaLocale useCommaLocale();

// Back to the classic locale.
void restoreClassicLocale();

}  // namespace orvelune::test_support
