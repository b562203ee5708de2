// The link layer's result codes and their texts, in one table.
#pragma once

namespace payvo {

enum LinkResult : int {
    kLinkOk = 0,
    kLinkEot = 999,
    kLinkTimeout = 2102,
    kLinkReadError = 2103,
    kLinkTooManyNaks = 2104,
    kLinkWriteError = 2105,
    kLinkMalformed = 2106,
    kLinkBadCheck = 2107,
    kLinkNoStx = 2108,
    kLinkNoPort = 2110,
    kLinkCancelled = 2111,
    kLinkOverflow = -1,
};

// "time-out", "wrong check characters"...; "unknown result" for a code not in the table.
const char* linkResultText(int code);

// Whether a transaction request that failed on the line can never have been taken by the
// terminal, by the link's code of the failure and whether the terminal acknowledged the request:
// unacknowledged and refused with a NAK to every copy (2104), never written (2105) or with no port
// to write to (2110). Any other failure may follow a request the terminal took: one acknowledged,
// or a copy sent whose acknowledgement never came (2102).
bool RequestNeverTaken(int linkCode, bool acknowledged);

}  // namespace payvo
