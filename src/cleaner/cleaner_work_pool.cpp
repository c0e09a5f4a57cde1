#include "cleaner/cleaner_work_pool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace vantle {

QThreadPool& CleanerWorkPool::shared() {
    static QThreadPool* pool = [] {
        // Not the application's child: its destructor would wait for every job without limit.
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("kelvas.appcleaner"));
        created->setMaxThreadCount(kMaximumJobs);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(app, &QObject::destroyed, [created] {
                created->clear();
                if (created->waitForDone(kQuitWaitMs)) delete created;
            });
        }
        return created;
    }();
    return *pool;
}

}  // namespace vantle
