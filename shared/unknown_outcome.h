// The start of every text whose outcome the till cannot settle alone.
#pragma once

#include <QString>

// A card request, refund, cancellation or top-up whose terminal answer was lost, a record of one
// that no longer reads, or a refund paid out for a return the till could not register. Money may
// have moved, and only the terminal's own records tell; a driving program reads the class of a
// command's answer from this start, and sends such a command again only once someone has checked.
inline const QString kUnknownOutcome = QStringLiteral("NEZINĀMS IZNĀKUMS: ");
