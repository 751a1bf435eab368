// The socket commands' bodies, called by the stream statements and the accept command.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/value.h"

class ZVExecContext;

// open socket name [from address] [with message m]
void ZVNetworkExecOpenSocket(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_from, ZVNameRef p_message);
// open secure socket name [from address] [with message m] [with | without verification] [for host h]
void ZVNetworkExecOpenSecureSocket(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_from,
                                   ZVNameRef p_message, bool p_verify, ZVStringRef p_host);
// secure socket s [using certificate c [with key k]]: TLS from here on over an open connection. A connection
// this engine opened is the client and verifies the peer unless told not to (p_verify); one a listener
// accepted is the server, with the certificate named or else its listener's, and asks the peer for a
// certificate only when verification was said (p_verify_said).
void ZVNetworkExecSecureSocket(ZVExecContext &x_context, ZVNameRef p_socket, bool p_verify, bool p_verify_said,
                               ZVStringRef p_host, const std::string &p_certificate, const std::string &p_key);
// open datagram socket name [with message m]: datagrams from the peer go to the message.
void ZVNetworkExecOpenDatagramSocket(ZVExecContext &x_context, ZVNameRef p_name, ZVNameRef p_message);
// accept datagram connections on port p with message m: every datagram, with a peer socket for its sender.
void ZVNetworkExecAcceptDatagramConnectionsOnPort(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message);
// accept connections on port p with message m; "it" becomes the listener's name (its port).
void ZVNetworkExecAcceptConnectionsOnPort(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message);
// accept connections on port p with message m using certificate c [with key k]: plain connections that
// `secure socket` may turn into TLS servers with that certificate.
void ZVNetworkExecAcceptConnectionsWithCertificate(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message,
                                                   const std::string &p_certificate, const std::string &p_key);
// accept secure connections on port p with message m [with verification] using certificate c [with key k]:
// the connections run TLS as the server; with verification their peers must show certificates.
void ZVNetworkExecAcceptSecureConnectionsOnPort(ZVExecContext &x_context, uint16_t p_port, ZVNameRef p_message,
                                                bool p_verify, const std::string &p_certificate,
                                                const std::string &p_key);
// A count read when p_terminator is null; a blocking read without a message ("it" gets the data).
void ZVNetworkExecReadFromSocket(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_count,
                                 ZVStringRef p_terminator, ZVNameRef p_message);
void ZVNetworkExecWriteToSocket(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, ZVNameRef p_message);
void ZVNetworkExecCloseSocket(ZVExecContext &x_context, ZVNameRef p_name);
// The IPv4 addresses of the host's adapters that are up, one per line.
bool ZVNetworkCopyAdapterAddresses(ZVStringRef &r_list);

// The network global properties: socketTimeoutInterval (milliseconds; below 1 stores 1) and the read-only
// networkInterfaces.
void ZVNetworkGetSocketTimeoutInterval(ZVExecContext &x_context, void *, uint32_t &r_value);
void ZVNetworkSetSocketTimeoutInterval(ZVExecContext &x_context, void *, uint32_t p_value);
void ZVNetworkGetNetworkInterfaces(ZVExecContext &x_context, void *, ZVStringRef &r_value);
// The sslCertificates property: lines of files or folders of trusted authorities.
void ZVSecurityGetSslCertificates(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVSecuritySetSslCertificates(ZVExecContext &x_context, void *, ZVStringRef p_value);
// The other network settings: httpProxy and httpHeaders (kept for the script library), ftpProxy
// ("host:port", port 80 when none), defaultNetworkInterface (a dotted IPv4 address, error 742 otherwise;
// empty clears it), allowDatagramBroadcasts, and the read-only urlResponse.
void ZVNetworkGetHttpProxy(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVNetworkSetHttpProxy(ZVExecContext &x_context, void *, ZVStringRef p_value);
void ZVNetworkGetHttpHeaders(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVNetworkSetHttpHeaders(ZVExecContext &x_context, void *, ZVStringRef p_value);
void ZVNetworkGetFtpProxy(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVNetworkSetFtpProxy(ZVExecContext &x_context, void *, ZVStringRef p_value);
void ZVNetworkGetDefaultNetworkInterface(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVNetworkSetDefaultNetworkInterface(ZVExecContext &x_context, void *, ZVStringRef p_value);
void ZVNetworkGetAllowDatagramBroadcasts(ZVExecContext &x_context, void *, bool &r_value);
void ZVNetworkSetAllowDatagramBroadcasts(ZVExecContext &x_context, void *, bool p_value);
void ZVNetworkGetUrlResponse(ZVExecContext &x_context, void *, ZVStringRef &r_value);
