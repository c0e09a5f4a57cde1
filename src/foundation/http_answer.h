#pragma once

#include <QNetworkReply>

namespace vantle {

// Whether a finished reply's error still means a complete HTTP answer: Qt
// reports error statuses (4xx, 5xx) as errors, with their body there as for
// any other status.
inline bool isHttpAnswer(QNetworkReply::NetworkError error) {
    const int code = error;
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

}  // namespace vantle
