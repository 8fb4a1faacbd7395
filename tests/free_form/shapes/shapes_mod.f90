! Shapes: an abstract type with a deferred binding and two extensions, generic interfaces
! decided by their arguments or not, and a binding generic over two bindings.
module shapes_mod
  implicit none
  private
  public :: shape_t, circle_t, square_t, make_shape, scale

  type, abstract :: shape_t
  contains
    procedure(area_iface), deferred :: area
    procedure :: describe => describe_shape
  end type shape_t

  abstract interface
    real function area_iface(self)
      import :: shape_t
      class(shape_t), intent(in) :: self
    end function area_iface
  end interface

  type, extends(shape_t) :: circle_t
    real :: r = 1.0
  contains
    procedure :: area => circle_area
  end type circle_t

  type, extends(shape_t) :: square_t
    real :: side = 1.0
  contains
    procedure :: area => square_area
    procedure :: describe => describe_square
    procedure :: grow_by, grow_twice
    generic :: grow => grow_by, grow_twice
  end type square_t

  ! Decided by the number of arguments and their keywords.
  interface make_shape
    module procedure make_circle, make_square
  end interface make_shape

  ! Two specifics that take one argument each: left to the compiler.
  interface scale
    module procedure scale_real, scale_int
  end interface scale

contains

  real function circle_area(self)
    class(circle_t), intent(in) :: self
    circle_area = 3.14159 * self%r**2
  end function circle_area

  real function square_area(self)
    class(square_t), intent(in) :: self
    square_area = self%side**2
  end function square_area

  subroutine describe_shape(self)
    class(shape_t), intent(in) :: self
    print *, 'area', self%area()
  end subroutine describe_shape

  subroutine describe_square(self)
    class(square_t), intent(in) :: self
    call report('square')
  end subroutine describe_square

  subroutine grow_by(self, d)
    class(square_t), intent(in out) :: self
    real, intent(in) :: d
    self%side = self%side + d
  end subroutine grow_by

  subroutine grow_twice(self)
    class(square_t), intent(in out) :: self
    self%side = 2 * self%side
  end subroutine grow_twice

  function make_circle(r) result(c)
    real, intent(in) :: r
    type(circle_t) :: c
    c%r = r
  end function make_circle

  function make_square(side, label) result(s)
    real, intent(in) :: side
    character(*), intent(in) :: label
    type(square_t) :: s
    s%side = side
    call report(label)
  end function make_square

  subroutine scale_real(x)
    real, intent(in out) :: x
    x = 2 * x
  end subroutine scale_real

  subroutine scale_int(n)
    integer, intent(in out) :: n
    n = 2 * n
  end subroutine scale_int

  ! Private: the program's REPORT is the external one.
  subroutine report(text)
    character(*), intent(in) :: text
    print *, 'shapes: ', text
  end subroutine report

end module shapes_mod
