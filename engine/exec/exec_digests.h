// Message digests and identifiers: md5, sha-1, the sha-2 and sha-3 families by name, random bytes and UUIDs.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

constexpr uint32_t kZVExecErrorDigestType = 901;

void ZVSecurityEvalMd5Digest(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_digest);
void ZVSecurityEvalSha1Digest(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_digest);
// "md5", "sha-1", "sha-224", "sha-256", "sha-384", "sha-512", "sha3-224" ... "sha3-512", caselessly; another
// name raises 901.
void ZVSecurityEvalMessageDigest(ZVExecContext &x_context, ZVDataRef p_data, ZVNameRef p_type, ZVDataRef &r_digest);
// Soft failure: the result "error: could not get random bytes" and empty data.
void ZVSecurityEvalRandomBytes(ZVExecContext &x_context, uint32_t p_count, ZVDataRef &r_bytes);
// The 36-character lower-case form.
void ZVEngineEvalRandomUuid(ZVExecContext &x_context, ZVStringRef &r_uuid);
void ZVEngineEvalMd5Uuid(ZVExecContext &x_context, ZVStringRef p_namespace, ZVStringRef p_name, ZVStringRef &r_uuid);
void ZVEngineEvalSha1Uuid(ZVExecContext &x_context, ZVStringRef p_namespace, ZVStringRef p_name, ZVStringRef &r_uuid);
