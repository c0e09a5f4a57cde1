#include "cleaner/cleaner_work_pool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace vantle {

QThreadPool& CleanerWorkPool::shared() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool(QCoreApplication::instance());
        created->setObjectName(QStringLiteral("kelvas.appcleaner"));
        created->setMaxThreadCount(kMaximumJobs);
        return created;
    }();
    return *pool;
}

}  // namespace vantle
