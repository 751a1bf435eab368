// The platform media player behind every player control: a reference-counted object driven through a few
// direct operations (start, stop, step, native view, frame access) and a numbered-property protocol (id,
// value type, pointer to the value). A set of a property an implementation does not support is ignored; a
// get of one leaves the value untouched, so callers pre-set the values they may not get back.
//
// Players are made by the media seam (media_services.h): the media host's GStreamer player when it is
// installed, else the player of platform_player_none.cpp, which opens nothing: every movie it is given is
// invalid, its duration and times are 0 and it never plays, so preparing a player with a file name fails
// with "could not create movie reference".
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"

class ZVImageBitmap;

// What the value pointer of a property call points to.
enum ZVPlatformPropertyType : uint32_t
{
    kZVPlatformPropertyTypeBool = 1,       // one byte, 0 or 1
    kZVPlatformPropertyTypeUInt16 = 2,
    kZVPlatformPropertyTypeUInt32 = 4,
    kZVPlatformPropertyTypeUInt64 = 6,     // a time
    kZVPlatformPropertyTypeDouble = 8,
    kZVPlatformPropertyTypeRectangle = 9,  // a ZVRectangle
    kZVPlatformPropertyTypeString = 11,    // a string a get delivers; the caller releases it
    kZVPlatformPropertyTypeStringRef = 12, // a string a set passes; the callee copies or retains it
    kZVPlatformPropertyTypeMediaTypes = 20,
    kZVPlatformPropertyTypeQTVRConstraints = 21,
    kZVPlatformPropertyTypeMarkerList = 24,
};

enum ZVPlatformPlayerProperty : uint32_t
{
    kZVPlatformPropertyURL = 0,
    kZVPlatformPropertyFilePath = 1,
    kZVPlatformPropertyInvalid = 2,
    kZVPlatformPropertyOffscreen = 3,
    kZVPlatformPropertyMovieRect = 5,
    kZVPlatformPropertyMediaTypes = 7,
    kZVPlatformPropertyDuration = 8,
    kZVPlatformPropertyTimeScale = 9,
    kZVPlatformPropertyCurrentTime = 10,
    kZVPlatformPropertyStartTime = 11,
    kZVPlatformPropertyFinishTime = 12,
    kZVPlatformPropertyPlayRate = 13,
    kZVPlatformPropertyVolume = 14,
    kZVPlatformPropertyMarkers = 15,
    kZVPlatformPropertyLoadedTime = 16,
    kZVPlatformPropertyLeftBalance = 17,
    kZVPlatformPropertyRightBalance = 18,
    kZVPlatformPropertyAudioPan = 19,
    kZVPlatformPropertyShowSelection = 20,
    kZVPlatformPropertyPlaySelection = 21,
    kZVPlatformPropertyLoop = 22,
    kZVPlatformPropertyMirrored = 23,
    kZVPlatformPropertyQTVRNode = 25,
    kZVPlatformPropertyQTVRPan = 26,
    kZVPlatformPropertyQTVRTilt = 27,
    kZVPlatformPropertyQTVRZoom = 28,
    kZVPlatformPropertyQTVRConstraints = 29,
};

enum ZVPlatformTrackProperty : uint32_t
{
    kZVPlatformTrackPropertyId = 0,       // UInt32
    kZVPlatformTrackPropertyName = 1,     // String
    kZVPlatformTrackPropertyOffset = 2,   // UInt32
    kZVPlatformTrackPropertyDuration = 3, // UInt32
    kZVPlatformTrackPropertyEnabled = 4,  // Bool
};

// The value of property 15: the times at which the marker event is due, owned by the caller.
struct ZVPlatformPlayerMarkerList
{
    uint64_t *times;
    uint32_t count;
};

// The value of property 29: six floats.
struct ZVPlatformPlayerConstraints
{
    float min_pan, max_pan, min_tilt, max_tilt, min_fov, max_fov;
};

class ZVPlatformPlayer
{
  public:
    ZVPlatformPlayer() = default;
    ZVPlatformPlayer(const ZVPlatformPlayer &) = delete;
    ZVPlatformPlayer &operator=(const ZVPlatformPlayer &) = delete;

    // The count starts at 1; the release of the last reference destroys the player.
    void Retain() { m_references += 1; }
    void Release();

    // The view that shows the movie; false when there is none.
    virtual bool GetNativeView(void *&r_view) = 0;
    // Called on every prepare before the movie is set; false fails the prepare.
    virtual bool SetParentView(void *p_window) = 0;
    virtual bool IsPlaying() = 0;
    virtual void Start(double p_rate) = 0;
    virtual void Stop() = 0;
    virtual void Step(int32_t p_count) = 0;
    // The current frame at the size in device pixels; false when no frame can be given.
    virtual bool LockBitmap(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap) = 0;
    virtual void UnlockBitmap(ZVImageBitmap *p_bitmap) = 0;
    virtual void SetProperty(uint32_t p_property, uint32_t p_type, void *p_value) = 0;
    virtual void GetProperty(uint32_t p_property, uint32_t p_type, void *x_value) = 0;
    virtual void CountTracks(uint32_t &r_count) = 0;
    virtual bool FindTrackWithId(uint32_t p_id, uint32_t &r_index) = 0;
    virtual void SetTrackProperty(uint32_t p_index, uint32_t p_property, uint32_t p_type, void *p_value) = 0;
    virtual void GetTrackProperty(uint32_t p_index, uint32_t p_property, uint32_t p_type, void *x_value) = 0;

  protected:
    virtual ~ZVPlatformPlayer() = default;

  private:
    uint32_t m_references = 1;
};

// A new player (one reference) or null, from the test factory when one is set, else from the media seam.
// The flag is the control's dontUseQT byte; no implementation here looks at it.
bool ZVPlatformPlayerCreate(bool p_dont_use_qt, ZVPlatformPlayer *&r_player);

// The maker ZVPlatformPlayerCreate uses; null puts this host's back. For tests that drive a player
// through a stand-in for a media framework.
typedef ZVPlatformPlayer *(*ZVPlatformPlayerFactory)(bool p_dont_use_qt);
void ZVPlatformPlayerSetFactory(ZVPlatformPlayerFactory p_factory);

// This host's player, which opens no movie.
ZVPlatformPlayer *ZVPlatformPlayerCreateNone();
