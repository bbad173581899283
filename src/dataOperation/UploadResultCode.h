#pragma once

#include <QString>

// How the uploading periods read the server's answer to an upload (answer, mark, note, question):
// the text as a decimal number, white space around it ignored, cut to its integer part; an empty
// text, or a text that is no decimal number ("ok", "0x10", "inf", "nan"), reads as 0. 0 is success.
// A number too large for the integer reads as the nearest integer bound (a failure), also one
// beyond the range of a double ("1e400").
class UploadResultCode
{
public:
    static qint64 valueOf(const QString& answer);
    static bool isSuccess(const QString& answer) { return valueOf(answer) == 0; }
};
