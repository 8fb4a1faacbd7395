! A scene of squares, reached through components, and its own INIT.
module scene_mod
  use shapes_mod, only: shape_t, square_t, circle_t
  implicit none

  type :: scene_t
    type(square_t) :: items(3)
    class(shape_t), allocatable :: current
  end type scene_t

contains

  subroutine init(sc)
    type(scene_t), intent(out) :: sc
    call sc%items(2)%describe()
    associate (first => sc%items(1))
      call first%grow()
    end associate
    allocate (circle_t :: sc%current)
    select type (c => sc%current)
    type is (circle_t)
      call c%describe()
    end select
    call helper()
  contains
    subroutine helper()
      print *, 'scene ready'
    end subroutine helper
  end subroutine init

end module scene_mod
