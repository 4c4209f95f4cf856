#pragma once

namespace zarvo {

class ContactAvatarStore;

// Makes every avatar of the views (conversation rows, pickers, headers) show the photos of the
// run's avatar store, and ask again whenever the store publishes one. The store stays owned by
// its caller; once it is gone no photo is shown. Main thread, before the first view is created.
void installContactPhotos(ContactAvatarStore &store);

} // namespace zarvo
