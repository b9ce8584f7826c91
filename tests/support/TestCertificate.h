// A certificate of nobody's for the loopback interface (localhost and 127.0.0.1), signed by itself, and its key. It
// proves nothing: a client trusts it only when a test tells it to.
#pragma once

namespace quenby::testing {

inline constexpr char testCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBmjCCAUGgAwIBAgIUVvOFKEjlXU9o+E9uOdZITMtU0uYwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTEyMjIxNDQ1MVoYDzIxMjYxMDI5
MjE0NDUxWjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARmmqXQFGVBzAxUFeIk68na49auYc0Y2TjnLIw/5gee+7NnfA/c48Xk
mxOtqKFWKRslgRK41fapS1my07PtjmxFo28wbTAdBgNVHQ4EFgQUDgrEtWYZ539M
GDBbFWHklz62NXswHwYDVR0jBBgwFoAUDgrEtWYZ539MGDBbFWHklz62NXswGgYD
VR0RBBMwEYIJbG9jYWxob3N0hwR/AAABMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZI
zj0EAwIDRwAwRAIgOyRkNjhU43LZsKFZ+Dq0UIgugw8bPeESf4gFdZt2Q8sCIBc/
3STH/ZJLWNuFaWsdUv8irr+5z5R+qqmiHCn/3F8t
-----END CERTIFICATE-----
)";

inline constexpr char testCertificateKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgkLF/3iI0lJx+7h/5
rcWef16qEken5oIinqqg9yncCjOhRANCAARmmqXQFGVBzAxUFeIk68na49auYc0Y
2TjnLIw/5gee+7NnfA/c48XkmxOtqKFWKRslgRK41fapS1my07PtjmxF
-----END PRIVATE KEY-----
)";

} // namespace quenby::testing
