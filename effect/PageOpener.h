// Opens the product's web page in the default browser, for the About button.
#pragma once

inline constexpr char kVantrelProductPage[] = "https://www.example.com/vantrel/";

// The address reaches the operating system as one argument (no shell), so it must stay a
// plain https:// address: printable ASCII without blanks, quotes or backslashes.
constexpr bool IsPlainHttpsAddress(const char* s) {
  const char prefix[] = "https://";
  for (int i = 0; prefix[i] != '\0'; ++i)
    if (s[i] != prefix[i]) return false;
  if (s[8] == '\0') return false;
  for (; *s != '\0'; ++s) {
    const char c = *s;
    if (c <= ' ' || c > '~' || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
  }
  return true;
}
static_assert(IsPlainHttpsAddress(kVantrelProductPage), "the product page must be a plain https:// address");

// Silent: whether a browser opened is not reported.
void OpenProductPage();
